/* The floor: a C program that does nothing, started the way pindrel is. */
int main(void) { return 0; }
