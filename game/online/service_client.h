#pragma once

#include <memory>
#include <string>

namespace game {

/// Bounds of one request to the leaderboard service, in seconds.
struct ServiceTimeouts {
    float connect = 3.0f;
    float read = 5.0f;
    float write = 5.0f;
};

/// The leaderboard service's HTTP/JSON transport. Used on the online worker thread only;
/// every call returns within the timeouts, whatever the service does.
class ServiceClient {
  public:
    /// What came back: `ok` for a 2xx status; status 0 when no answer arrived at all.
    struct Reply {
        bool ok = false;
        int status = 0;
        std::string body;
        /// Why the request failed (no secret in it); empty when ok.
        std::string error;
    };

    /// `baseUrl` as "http://host:port"; an address that does not parse fails every request.
    ServiceClient(const std::string& baseUrl, ServiceTimeouts timeouts);
    ~ServiceClient();
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    /// Ends the request under way at once; safe from any thread.
    void cancel();
    /// GET `path`; `token` (may be empty) goes in the Authorization header.
    Reply get(const std::string& path, const std::string& token);
    /// POST a JSON body.
    Reply post(const std::string& path, const std::string& jsonBody, const std::string& token);
    /// PUT a JSON body.
    Reply put(const std::string& path, const std::string& jsonBody, const std::string& token);
    /// DELETE `path`.
    Reply del(const std::string& path, const std::string& token);
    /// Breaks off the request in flight, which then fails at once; callable from any thread.
    void abort();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace game
