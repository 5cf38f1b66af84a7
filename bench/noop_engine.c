/* A no-op engine for the benchmark: it ends at once. */
int main(void) { return 0; }
