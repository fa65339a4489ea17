# The scripted backend needs nothing native.
fibre_add_platform(scripted)
function(fibre_backend_executable target)
endfunction()
