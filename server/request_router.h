#pragma once

#include <httplib.h>

#include <string_view>

#include "server/http_reactor.h"

namespace board {

/// cpp-httplib's routes, request parsing and response writing, run on a request that the
/// reactor has already read in full: the handlers never wait on a socket, so a slow client
/// holds no worker. Routes and handlers are registered on it as on any httplib::Server.
class RequestRouter : public httplib::Server {
  public:
    /// The answer to one whole request (its header and body, as received). last marks the final
    /// request the connection may make: the answer then says "Connection: close".
    HttpAnswer answer(std::string_view request, const PeerAddress& peer, bool last);
};

}  // namespace board
