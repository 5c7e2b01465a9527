# Run by `cmake --install`: rebuilds the prefix's MIME database and its cache of which program opens which
# type, so that the desktop knows a .qvdblite file and the program for it. A staged install (DESTDIR) leaves
# this to the package's own triggers on the machine it lands on.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
endif()

function(refresh tool)
    find_program(path ${tool} NO_CACHE)
    if(NOT path)
        message(WARNING "${tool} is missing: the desktop may not know the roster file type yet")
        return()
    endif()
    list(JOIN ARGN " " arguments)
    message(STATUS "Refreshing: ${tool} ${arguments}")
    execute_process(COMMAND ${path} ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(WARNING "${tool} failed (${result}): the desktop may not know the roster file type yet")
    endif()
endfunction()

set(data "${CMAKE_INSTALL_PREFIX}/${PLENMOOR_DATADIR}")
refresh(update-mime-database "${data}/mime")
refresh(update-desktop-database -q "${data}/applications")
