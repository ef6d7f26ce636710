// Whom the server believes about a request's client and scheme: the proxy it was told to trust,
// and no one else.
#include "server/RequestOrigin.h"

#include <gtest/gtest.h>

namespace brindova::server::test {
namespace {

// Only a peer whose address is on the trusted list may name the client and the scheme through its
// headers. From any other peer both headers are ignored, and overHttps stays false.
TEST(RequestOriginTest, OnlyATrustedProxyNamesTheClientAndTheScheme)
{
    const std::vector<std::string> trusted = {"127.0.0.1", "::1"};
    struct Case {
        const char* what;
        const char* peer;
        ProxyHeaders headers;
        RequestOrigin origin;
    };
    // Each case gives the peer, the headers as forwarded address and scheme, and the origin
    // expected. From a trusted peer the address and the scheme are judged apart: a malformed
    // address falls back to the peer's own, while "https" still counts. The scheme is matched
    // without regard to case, but a list such as "https, http" is not accepted. An IPv6 client is
    // written in its canonical form.
    const std::vector<Case> cases = {
        {"trusted, both headers", "127.0.0.1", {"203.0.113.7", "https"}, {"203.0.113.7", true}},
        {"trusted over IPv6, an IPv6 client", "::1", {"2001:db8:0:0::1", "https"}, {"2001:db8::1", true}},
        {"trusted, no headers", "127.0.0.1", {"", ""}, {"127.0.0.1", false}},
        {"trusted, plain HTTP said", "127.0.0.1", {"203.0.113.7", "http"}, {"203.0.113.7", false}},
        {"trusted, the scheme in capitals", "127.0.0.1", {"203.0.113.7", "HTTPS"}, {"203.0.113.7", true}},
        {"trusted, a malformed address", "127.0.0.1", {"203.0.113.7, 10.0.0.1", "https"}, {"127.0.0.1", true}},
        {"trusted, a name for an address", "127.0.0.1", {"localhost", ""}, {"127.0.0.1", false}},
        {"trusted, a malformed scheme", "127.0.0.1", {"203.0.113.7", "https, http"}, {"203.0.113.7", false}},
        {"untrusted, both headers forged", "198.51.100.2", {"203.0.113.7", "https"}, {"198.51.100.2", false}},
        {"untrusted, no headers", "198.51.100.2", {"", ""}, {"198.51.100.2", false}},
        {"untrusted, a malformed address", "198.51.100.2", {"not an address", "https"}, {"198.51.100.2", false}},
        {"untrusted, another loopback address", "127.0.0.2", {"203.0.113.7", "https"}, {"127.0.0.2", false}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's description, since every case runs in one loop.
        SCOPED_TRACE(c.what);
        const RequestOrigin origin = requestOrigin(c.peer, trusted, c.headers);
        EXPECT_EQ(origin.address, c.origin.address);
        EXPECT_EQ(origin.overHttps, c.origin.overHttps);
    }
    // With no proxy trusted, nobody is.
    EXPECT_EQ(requestOrigin("127.0.0.1", {}, {"203.0.113.7", "https"}), (RequestOrigin{"127.0.0.1", false}));
}

TEST(RequestOriginTest, AddressesAreReadExactlyAndWrittenCanonically)
{
    EXPECT_EQ(canonicalAddress("127.0.0.1"), "127.0.0.1");
    // The same address spelled out in full becomes its shortest form.
    EXPECT_EQ(canonicalAddress("0:0:0:0:0:0:0:1"), "::1");
    // An IPv4-mapped address keeps its mapped form and is not turned into plain IPv4.
    EXPECT_EQ(canonicalAddress("::ffff:127.0.0.1"), "::ffff:127.0.0.1");
    // Only an exact numeric address is accepted: surrounding spaces, names, the "127.1" shorthand,
    // prefixes, ports and zone suffixes all give nullopt.
    for (const char* text : {"", "localhost", "127.0.0.1 ", " 127.0.0.1", "127.1", "10.0.0.0/8", "1.2.3.4:80", "::1%lo"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(canonicalAddress(text), std::nullopt);
    }
}

} // namespace
} // namespace brindova::server::test
