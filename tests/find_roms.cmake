# Points LINK at the ROM images the tests should read: SOURCE/roms when it
# holds the Atom's kernel ROM, else SOURCE/../shared/roms.  Only a link this
# script made is ever replaced.
if(EXISTS ${SOURCE}/roms/akernel.rom)
  set(target ${SOURCE}/roms)
else()
  get_filename_component(target ${SOURCE}/../shared/roms ABSOLUTE)
endif()
if(IS_SYMLINK ${LINK})
  file(READ_SYMLINK ${LINK} current)
  if(current STREQUAL target)
    return()
  endif()
  file(REMOVE ${LINK})
elseif(EXISTS ${LINK})
  message(FATAL_ERROR "${LINK} exists and is not a link; not replaced")
endif()
file(CREATE_LINK ${target} ${LINK} SYMBOLIC)
