// The program's entry: main hands the request to cgiMain.
#include "cgi_entry.h"

int main()
{
    return cgiMain();
}
