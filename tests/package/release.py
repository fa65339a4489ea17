"""What the tests of tools/package.sh share: a copy of the source tree to
run it in, its environment, and the throwaway credentials a publisher would
sign with, made in the test's own temporary folder."""

import os
import re
import shutil
import subprocess
import tempfile
import time

# The names the throwaway certificates carry.
AUTHORITY = "/CN=fibreid test authority"
SIGNER = "/CN=fibreid test publisher/O=The fibreid developers"


def temporary_folder(test_class, prefix):
    """A folder removed when TEST_CLASS's tests are done."""
    tmp = tempfile.TemporaryDirectory(prefix=prefix)
    test_class.addClassCleanup(tmp.cleanup)
    return tmp.name


def copy_tracked(source, dest):
    """The files git tracks in SOURCE, as they are in the working tree."""
    names = subprocess.run(["git", "-C", source, "ls-files", "-z"], check=True,
                           capture_output=True).stdout.decode().split("\0")
    for name in filter(None, names):
        src = os.path.join(source, name)
        if os.path.lexists(src):  # deleted but not yet committed
            os.makedirs(os.path.dirname(os.path.join(dest, name)), exist_ok=True)
            shutil.copy2(src, os.path.join(dest, name), follow_symlinks=False)


def release_env(source):
    """The environment for package.sh in a copy of SOURCE: none of the
    variables of the ctest that runs the test, and the time stamp of
    SOURCE's release, worked out here as the copies are no git checkouts."""
    epoch = subprocess.run(["cmake", "-P", os.path.join(source, "cmake", "release.cmake")], check=True,
                           capture_output=True, text=True).stdout.strip()
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("CMAKE_", "CTEST_", "FIBRE_SIGN_", "FIBRE_APT_"))}
    env["SOURCE_DATE_EPOCH"] = epoch
    return env


# What the next release says it changed, in the copies' RELEASES.
NEXT_CHANGE = "Made by the release tests: the next release over the one before"


def next_version(version):
    major, minor, patch = version.split(".")
    return "%s.%s.%d" % (major, minor, int(patch) + 1)


def add_release(tree, version):
    """The next release as README.md says to make one: its entry at the top
    of TREE's RELEASES, dated today."""
    path = os.path.join(tree, "RELEASES")
    with open(path) as f:
        text = f.read()
    first = re.search(r"^\d+\.\d+\.\d+ ", text, re.M).start()
    entry = "%s %s\n- %s.\n\n" % (version, time.strftime("%Y-%m-%d", time.gmtime()), NEXT_CHANGE)
    with open(path, "w") as f:
        f.write(text[:first] + entry + text[first:])


def release_date(tree):
    return subprocess.run(["cmake", "-DWHAT=date", "-P", os.path.join(tree, "cmake", "release.cmake")], check=True,
                          capture_output=True, text=True).stdout.strip()


def package(tree, platforms, env, umask=0o022, check=True):
    """Runs tools/package.sh in TREE; the finished process."""
    old = os.umask(umask)
    try:
        r = subprocess.run(["sh", os.path.join(tree, "tools", "package.sh")] + platforms,
                           cwd=tree, env=env, capture_output=True, text=True)
    finally:
        os.umask(old)
    if check and r.returncode != 0:
        raise AssertionError("package.sh %s in %s failed:\n%s%s"
                             % (" ".join(platforms), tree, r.stdout[-3000:], r.stderr[-3000:]))
    return r


def code_signing_certificate(folder):
    """A certificate authority and a code-signing certificate it issued, in
    FOLDER: the authority's certificate (to verify against), and the
    signer's certificate and key in a PKCS#12 file with a password in a
    file of its own. Returns (authority.pem, signer.p12, password file,
    password)."""
    config = os.path.join(folder, "openssl.cnf")
    with open(config, "w") as f:
        f.write("[req]\ndistinguished_name = dn\n[dn]\n"
                "[authority]\nbasicConstraints = critical, CA:TRUE\nkeyUsage = critical, keyCertSign\n"
                "subjectKeyIdentifier = hash\n"
                "[signer]\nbasicConstraints = critical, CA:FALSE\nkeyUsage = critical, digitalSignature\n"
                "extendedKeyUsage = codeSigning\nsubjectKeyIdentifier = hash\nauthorityKeyIdentifier = keyid\n")
    path = {name: os.path.join(folder, name) for name in
            ("authority.key", "authority.pem", "signer.key", "signer.csr", "signer.pem", "signer.p12", "password")}
    password = "a throwaway password %s" % os.urandom(8).hex()
    with open(path["password"], "w") as f:
        f.write(password + "\n")

    def openssl(*args):
        subprocess.run(["openssl"] + list(args), check=True, capture_output=True)

    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", path["authority.key"],
            "-out", path["authority.pem"], "-days", "2", "-subj", AUTHORITY, "-config", config,
            "-extensions", "authority")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", path["signer.key"], "-out", path["signer.csr"],
            "-subj", SIGNER, "-config", config)
    openssl("x509", "-req", "-in", path["signer.csr"], "-CA", path["authority.pem"], "-CAkey",
            path["authority.key"], "-CAcreateserial", "-out", path["signer.pem"], "-days", "2",
            "-extfile", config, "-extensions", "signer")
    openssl("pkcs12", "-export", "-inkey", path["signer.key"], "-in", path["signer.pem"], "-certfile",
            path["authority.pem"], "-out", path["signer.p12"], "-passout", "file:" + path["password"])
    return path["authority.pem"], path["signer.p12"], path["password"], password


def signing_env(env, p12, password_file):
    return dict(env, FIBRE_SIGN_PKCS12=p12, FIBRE_SIGN_PASSWORD_FILE=password_file)


def verify(path, authority=None):
    """osslsigncode's verdict on PATH's Authenticode signature, against
    AUTHORITY's certificate: (passed, its report)."""
    args = ["osslsigncode", "verify"] + (["-CAfile", authority] if authority else []) + ["-in", path]
    r = subprocess.run(args, capture_output=True, text=True)
    return r.returncode == 0, r.stdout + r.stderr


def signer(report):
    """(digest algorithm, subject of the certificate that signed) from a
    report of verify(): osslsigncode lists the chain with the signer as #0."""
    digest = re.search(r"^Message digest algorithm\s*: (\S+)", report, re.M)
    subject = re.search(r"Signer #0:\s*Subject: (.*)", report)
    return digest and digest.group(1), subject and subject.group(1).strip()


def with_one_byte_changed(path, dest, offset=None):
    """A copy of PATH at DEST with one byte flipped, in the middle of the
    file unless OFFSET says where."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = len(data) // 2 if offset is None else offset
    data[at] ^= 0x01
    with open(dest, "wb") as f:
        f.write(data)
    return dest
