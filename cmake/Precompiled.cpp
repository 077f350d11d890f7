// The translation unit of the shared precompiled headers (cmake/Korva.cmake); nothing of its own.
