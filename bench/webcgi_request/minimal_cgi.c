/* The baseline of the request benchmark: the least a CGI program does. */
#include <stdio.h>

int main(void)
{
    fputs("Content-type: application/json\r\n\r\n[]", stdout);
    return 0;
}
