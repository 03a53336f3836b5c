// Builds the precompiled headers of cmake/precinct.cmake; it has no code of its own.
