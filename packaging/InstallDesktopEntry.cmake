# Installs the desktop entry with the program's full path in it; run by `cmake --install`, when the
# prefix is known. Takes BRINDOVA_DESKTOP_ENTRY (the committed entry), BRINDOVA_ENTRY_FOLDER and
# BRINDOVA_PROGRAM_FOLDER (both relative to the prefix).
file(READ "${BRINDOVA_DESKTOP_ENTRY}" entry)
string(REPLACE "\nExec=brindova %u\n" "\nExec=${CMAKE_INSTALL_PREFIX}/${BRINDOVA_PROGRAM_FOLDER}/brindova %u\n" entry "${entry}")
get_filename_component(name "${BRINDOVA_DESKTOP_ENTRY}" NAME)
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${BRINDOVA_ENTRY_FOLDER}/${name}")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")
