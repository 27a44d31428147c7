#include "cgi_entry.h"

int main()
{
    return cgiMain();
}
