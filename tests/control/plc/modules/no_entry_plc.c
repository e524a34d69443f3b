/* A library that is no soft PLC: it lacks plc_cycle. */
int plc_cycle_misspelt(void) {
    return 0;
}
