/* Linked against webcgi's shared libraries: what loading them costs. */
int main(void)
{
    return 0;
}
