# The scripted backend needs nothing native.
fibre_add_platform(scripted)
