/*
 * Wraps one httplib client behind blocking HTTP calls that report their outcome in a Reply. Each
 * call first checks that the client accepted the base address, then sends with the token's header
 * and passes the result through toReply(). Callers thus tell a transport error from an HTTP
 * refusal by the status and error text. Timeouts are set once, at construction.
 */
#include "game/online/service_client.h"

#include <cmath>
#include <ctime>
#include <utility>

#include <httplib.h>

namespace game {
namespace {

constexpr const char* JSON_TYPE = "application/json";
/// The service's answers are small; a larger one is not ours and is cut off as a failure.
constexpr std::size_t MAX_ANSWER_BYTES = 4u << 20;

/// Seconds as httplib's (sec, usec) pair.
std::pair<time_t, time_t> split(float seconds) {
    // Negative values and NaN become zero; 2.5 gives {2, 500000}.
    const double s = seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
    const auto whole = static_cast<time_t>(std::floor(s));
    return {whole, static_cast<time_t>(std::lround((s - static_cast<double>(whole)) * 1e6))};
}

ServiceClient::Reply toReply(const httplib::Result& result) {
    ServiceClient::Reply reply;
    // No response arrived, for instance after a timeout or a cancel, so status keeps its default
    // and only the error text is set.
    if (!result) {
        reply.error = httplib::to_string(result.error());
        return reply;
    }
    reply.status = result->status;
    reply.ok = result->status >= 200 && result->status < 300;
    // Even a 200 fails here; its status is kept but the body is left out.
    if (result->body.size() > MAX_ANSWER_BYTES) {
        reply.ok = false;
        reply.error = "answer too large";
        return reply;
    }
    // Copied for refusals too, so the caller can read the service's reason.
    reply.body = result->body;
    if (!reply.ok)
        reply.error = "status " + std::to_string(result->status);
    return reply;
}

}  // namespace

struct ServiceClient::Impl {
    httplib::Client client;

    Impl(const std::string& baseUrl, ServiceTimeouts t) : client(baseUrl) {
        const auto [cs, cu] = split(t.connect);
        const auto [rs, ru] = split(t.read);
        const auto [ws, wu] = split(t.write);
        client.set_connection_timeout(cs, cu);
        client.set_read_timeout(rs, ru);
        client.set_write_timeout(ws, wu);
        // Lets successive calls reuse one connection instead of connecting each time.
        client.set_keep_alive(true);
        // A redirect comes back as it is, and toReply() counts a 302 as a failure.
        client.set_follow_location(false);
    }

    httplib::Headers headers(const std::string& token) const {
        httplib::Headers h;
        // Without a token the header is left out entirely, rather than sent with an empty
        // credential.
        if (!token.empty())
            h.emplace("Authorization", "Bearer " + token);
        return h;
    }

    Reply invalid() const {
        Reply reply;
        reply.error = "no valid service address";
        return reply;
    }
};

ServiceClient::ServiceClient(const std::string& baseUrl, ServiceTimeouts timeouts)
    : impl_(std::make_unique<Impl>(baseUrl, timeouts)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
ServiceClient::~ServiceClient() = default;

void ServiceClient::cancel() {
    // Closes the socket from another thread, so a call blocked on it returns with an error reply.
    impl_->client.stop();
}

ServiceClient::Reply ServiceClient::get(const std::string& path, const std::string& token) {
    if (!impl_->client.is_valid())
        return impl_->invalid();
    return toReply(impl_->client.Get(path, impl_->headers(token)));
}

ServiceClient::Reply ServiceClient::post(const std::string& path, const std::string& jsonBody,
                                         const std::string& token) {
    if (!impl_->client.is_valid())
        return impl_->invalid();
    return toReply(impl_->client.Post(path, impl_->headers(token), jsonBody, JSON_TYPE));
}

ServiceClient::Reply ServiceClient::put(const std::string& path, const std::string& jsonBody,
                                        const std::string& token) {
    if (!impl_->client.is_valid())
        return impl_->invalid();
    return toReply(impl_->client.Put(path, impl_->headers(token), jsonBody, JSON_TYPE));
}

ServiceClient::Reply ServiceClient::del(const std::string& path, const std::string& token) {
    if (!impl_->client.is_valid())
        return impl_->invalid();
    return toReply(impl_->client.Delete(path, impl_->headers(token)));
}

void ServiceClient::abort() {
    impl_->client.stop();
}

}  // namespace game
