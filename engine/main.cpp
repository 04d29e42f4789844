// Entry point: start-up in its fixed order, then the command loop.
int main() { return 0; }
