# The Win32 backend: native controls through user32, comctl32 for the common
# controls, gdi32 for fonts and text measuring.
fibre_add_platform(win32)
target_compile_definitions(fibre_platform_win32 PUBLIC UNICODE _UNICODE)
target_compile_options(fibre_platform_win32 PRIVATE -ffunction-sections -fdata-sections)
set_property(TARGET fibre_platform_win32 PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
target_link_libraries(fibre_platform_win32 PUBLIC comctl32 gdi32 user32 kernel32)

# A GUI executable (no console; main() stays the entry) that needs no DLL but
# Windows' own: the C++ and GCC run times are linked in, and whatever is not
# reached is dropped, the symbols stripped and the whole program optimised
# at link time to keep it small.
function(fibre_backend_executable target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  fibre_backend_objects(${target})
  target_link_options(${target} PRIVATE -static -s -Wl,--gc-sections)
endfunction()
function(fibre_backend_objects target)
  set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
  target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
endfunction()
