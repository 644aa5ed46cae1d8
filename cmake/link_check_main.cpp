// The entry point of a layer's link check, which is linked and never run.
int main() { return 0; }
