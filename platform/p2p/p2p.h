// The P2P client library: TCP sockets that give up after P2P_TIMEOUT_SECONDS
// and an encrypted exchange over them.
//
// Framing: p2p_cli_switch_keyfile sends "KXP2" and the 16 bytes of the key
// drawn by p2p_create_keyfile; from then on each p2p_send is one frame: the
// encrypted size (int32, little-endian), then rsa_cal_ensize(length) bytes,
// blocks of 128 bytes, each a count byte and up to 117 plain bytes, XORed
// with the key. The server side takes the key with p2p_srv_take_key and uses
// p2p_send / p2p_recv on its socket the same way.
#pragma once

#include <cstdint>

#define P2P_TIMEOUT_SECONDS 10
#define P2P_KEY_BYTES 16

// A socket of socket(2) with send and receive time-outs (which also bound
// connect); 0 and *sock set, else -1.
int socket_create(int domain, int type, int protocol, int *sock);
// Connects to the numeric IPv4 address `address` on `port`; 0 or -1.
int socket_connect(int sock, const char *address, int port);
void socket_destroy(int sock);

// Draws a new client key; 0, or -1 when no random bytes can be had.
int p2p_create_keyfile();
// Sends the client key over `sock` and puts the connection under it; 0 or -1.
int p2p_cli_switch_keyfile(int sock);
// Reads the client's key from `sock` (the other end of p2p_cli_switch_keyfile)
// and puts the connection under it; 0 or -1.
int p2p_srv_take_key(int sock);

// Encrypts `length` bytes of `data` into `work` (`work_size` bytes) and sends
// them as one frame; the bytes sent, or -1.
int p2p_send(int sock, const void *data, int length, unsigned char *work, int work_size);
// Receives one frame of at most `length` encrypted bytes into `work`
// (`work_size` bytes) and leaves the plain bytes in `out`, which has room for
// `length` bytes; the plain length, or -1.
int p2p_recv(int sock, unsigned char *work, int length, unsigned char *out, int work_size);
