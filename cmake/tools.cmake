# fibre_find_tools(MISSING NAME:DEBIAN_PACKAGE...): finds each program NAME
# as FIBRE_<NAME> (upper case) and lists in MISSING each that is not there,
# as "NAME (Debian package DEBIAN_PACKAGE)", for the caller's message.
function(fibre_find_tools missing)
  set(out "")
  foreach(tool IN LISTS ARGN)
    string(REPLACE ":" ";" tool ${tool})
    list(GET tool 0 name)
    list(GET tool 1 debian)
    string(TOUPPER ${name} var)
    find_program(FIBRE_${var} ${name})
    if(NOT FIBRE_${var})
      list(APPEND out "${name} (Debian package ${debian})")
    endif()
  endforeach()
  set(${missing} "${out}" PARENT_SCOPE)
endfunction()
