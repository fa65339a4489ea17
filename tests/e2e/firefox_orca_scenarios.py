"""What Orca says of the page in Firefox alone: the focused list as the
page ends loading. Orca 43 says nothing of a focus that comes while the
page loads in Chromium, only that it is in focus mode once it has loaded."""

from scenarios import LIST_NAME, check, scenario


@scenario("speech", needs=("speaks-the-page",))
def screen_reader_names_the_list_as_the_page_opens(ctx):
    """The list, empty and focused as the page opens, is said by its name
    then, once."""
    drv = ctx.start(screen_reader=True)
    drv.wait_speech("Focus mode", timeout=30)
    steps = drv.speech()
    heard = steps[0].text() if steps else ""
    check(heard.count(LIST_NAME) == 1, "the screen reader said %r %d times as the page opened"
          % (LIST_NAME, heard.count(LIST_NAME)), heard)
