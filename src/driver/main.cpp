// Temporary program entry until the game driver lands: starts and exits.
int main() { return 0; }
