# Keeps the build trees small: the test programs share much of the engine, so
# debug sections and relocations would otherwise be repeated in each of them.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

check_cxx_compiler_flag(-gz ENGINE_HAS_COMPRESSED_DEBUG)
if(ENGINE_HAS_COMPRESSED_DEBUG)
    add_compile_options(-gz)
    add_link_options(-gz)
endif()

check_linker_flag(CXX -Wl,-z,pack-relative-relocs ENGINE_HAS_PACKED_RELOCS)
if(ENGINE_HAS_PACKED_RELOCS)
    add_link_options(-Wl,-z,pack-relative-relocs)
endif()

# The sanitizer and fuzz builds: line tables are all their reports need, and
# -O1 halves the checks' code and data while keeping every check.
set(ENGINE_CHECKED_BUILD_OPTIONS -O1 -g1)
