/* A library in the place of the outside identification library that lacks NACTISPEC. */
__attribute__((visibility("default"))) int NACTISPEC_OLD(void) { return 0; }
