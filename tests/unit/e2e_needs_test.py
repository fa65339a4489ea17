"""What each end-to-end driver runs follows from the scenarios' needs alone:
every scenario is run by some driver it is written for, and a capability
is what more than one driver has (what one alone has is that driver's own
scenarios' business)."""
import glob
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "..", "e2e")
sys.path.insert(0, E2E)
import run  # noqa: E402
import scenarios  # noqa: E402

# No driver has it: run.py adds it to the driver's with --launch.
GIVEN_BY_THE_RUN = {"entry"}


def drivers():
    """Each driver's name, capabilities and the modules of the scenarios it
    may run."""
    found = {}
    for path in sorted(glob.glob(os.path.join(E2E, "*_driver.py"))):
        name = os.path.basename(path)[:-len("_driver.py")]
        module, own = run.load_driver(name)
        found[name] = (module.CAPABILITIES | GIVEN_BY_THE_RUN, {"scenarios", *own})
    return found


class Needs(unittest.TestCase):
    def setUp(self):
        self.drivers = drivers()

    def test_every_scenario_runs_with_a_driver_it_is_written_for(self):
        for s in scenarios.SCENARIOS:
            with self.subTest(scenario=s.name):
                runners = [name for name, (caps, modules) in self.drivers.items()
                           if s.run.__module__ in modules and s.runs_with(caps)]
                self.assertTrue(runners, "no driver of %s has %s" % (s.run.__module__, ", ".join(s.needs)))

    def test_a_capability_is_more_than_one_drivers(self):
        for cap in sorted(set().union(*(caps for caps, _ in self.drivers.values())) - GIVEN_BY_THE_RUN):
            with self.subTest(capability=cap):
                having = [name for name, (caps, _) in self.drivers.items() if cap in caps]
                self.assertGreater(len(having), 1, "only %s has %r: its scenarios are its own" % (having, cap))


if __name__ == "__main__":
    unittest.main()
