// An archiver library of the right name without the entry point, as an old
// or foreign library of that name would be.

extern "C" int SomethingElse() {
    return 0;
}
