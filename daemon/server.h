// The daemon's server: listens on the rooted "/var/run/kxsocket" and serves
// any number of clients at once.
//
// One thread reads every connection and takes the requests in the order they
// were sent, also across connections (a client's next connection is read
// only after what it sent on the earlier ones): it journals each request and
// works out its answer (the script's, else the built-in one changed by what
// the daemon keeps of earlier changes: keep.h) there, so the journal, the
// kept changes and the operation log keep the clients' order. Each connection has
// a thread of its own that sends the answers, so that a scripted delay holds
// up only its own client.
#pragma once

#include "journal.h"
#include "script.h"

// Runs until `stop_fd` becomes readable. On stop it takes the connections
// still waiting, reads what every client has sent so far, answers it, and
// removes the socket. Returns the process's exit status: 0, or 1 when the
// socket could not be set up (another daemon listening on it, for one).
int run_daemon_server(const daemon_script &script, daemon_journal &journal, int stop_fd);
