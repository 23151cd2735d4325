// Entry point of molven.
int main() { return 0; }
