// Opener offers nothing that the device's programs call; hook libraries
// require it so that they load only where it is installed. One symbol keeps
// the library from being empty.
extern "C" int OpenerInstalled() { return 1; }
