// Photos offers nothing that the device's programs here call; the hook
// library requires it all the same, so it loads only where it is installed.
// One symbol keeps the library from being empty.
extern "C" int PhotosInstalled() { return 1; }
