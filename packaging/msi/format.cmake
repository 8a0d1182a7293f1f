# The MSI for Windows fleets: the zip's files, installed per machine into
# C:\Program Files\zorwol and the system PATH. It installs the zip
# component (zip/format.cmake); make.py makes it with msitools, held to the
# release's time with faketime.
if(NOT WIN32)
  return()
endif()
if("msi" IN_LIST zorwol_artifact_formats)
  foreach(tool wixl msibuild faketime)
    find_program(ZORWOL_${tool} ${tool})
    if(NOT ZORWOL_${tool})
      message(FATAL_ERROR "The MSI needs ${tool} (Debian's wixl, msitools and faketime)")
    endif()
  endforeach()
endif()

list(APPEND zorwol_made_formats msi)
