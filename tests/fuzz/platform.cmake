# Fuzz targets of the platform layer: the journal a group of file changes leaves while it puts them in place.
zr_fuzz(group_journal SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_group_journal.cpp LIBS platform_system)
