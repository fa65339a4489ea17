"""Scenarios for the program in Firefox alone, which zooms a page's text
alone (its View menu's "Zoom Text Only"); run.py adds them to those of
every browser:

    run.py --driver firefox --program build/web/site --group text
"""

from scenarios import scenario
from web_scenarios import check_text_fits


@scenario("text")
def text_fits_with_text_zoomed(ctx):
    drv = ctx.start()
    drv.zoom_text(200)
    check_text_fits(ctx, drv, "with the text alone zoomed to 200%", "text-zoom")
