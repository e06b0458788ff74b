/*
 * Sends HTTP requests to a loopback server and checks that each ends in exactly one success or
 * failure notice, or in none once it is removed. AddWebRequest returns a serial id at once; the
 * transfer and its callbacks happen later, while the HttpClient is polled. The same outcome is
 * also queued as an event, which reaches subscribers at the next update of the event component.
 * Issue() records the callbacks in an Outcome, which the tests compare with the id and with the
 * events. The later tests drive the client from the App's frame loop and connect to a TLS server
 * with a certificate nobody vouches for.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <any>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/app/App.h"
#include "framework/event/EventComponent.h"
#include "framework/net/HttpClient.h"
#include "framework/net/LoopbackServer.h"
#include "framework/net/NetTestUtil.h"
#include "framework/net/WebRequestComponent.h"
#include "support/TempDir.h"

namespace {

// What one request ended with, as seen by its callbacks.
struct Outcome {
    int successes = 0;
    int failures = 0;
    int serialId = 0;
    std::string bytes;
    std::string message;
    std::any tag;
    // Stays 0 until the request has ended either way, so PumpUntil can wait on it and a failure
    // does not run into the time limit.
    int Total() const { return successes + failures; }
};

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& http = m_Server.Http();
        http.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        http.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Joins the two headers and the body with "|", so one reply shows all that the client
            // sent.
            res.set_content(req.get_header_value("Content-Type") + "|" +
                                req.get_header_value("lib-encoding") + "|" + req.body,
                            "text/plain");
        });
        http.Get("/status500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        http.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
            // The address is built when a request comes in, by which time Start() has set the
            // port. It leads to a route that succeeds, so a client that followed it would show up
            // as a success.
            res.set_redirect(m_Server.Url("/hello"));
        });
        http.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // 4096 bytes, twice the limit that the failure test sets.
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        // No Content-Length: only the count in the write callback can stop it.
        http.Get("/bigchunked", [](const httplib::Request&, httplib::Response& res) {
            // Offers 8 pieces of 1024 bytes. With a limit of 2048 the third piece is one too many,
            // and once the client has dropped the connection a failing write ends the loop early.
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string piece(1024, 'y');
                for (int i = 0; i < 8; ++i) {
                    if (!sink.write(piece.data(), piece.size())) {
                        return false;
                    }
                }
                sink.done();
                return true;
            });
        });
        http.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        http.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Keeps the reply back until the server stops, so only the client's own timeout can
            // end such a request during a test.
            m_Server.Hold();
            res.set_content("late", "text/plain");
        });
        m_Server.Start();
    }

    // Issues info with callbacks that record into `outcome`.
    int Issue(fw::WebRequestComponent& web, fw::WebRequestInfo info, Outcome& outcome) {
        // The callbacks keep a reference to the outcome, so it must outlive the request and must
        // not move in memory. Callbacks already set in the info are replaced.
        info.onSuccess = [&outcome](const fw::WebRequestSuccessEventArgs& e) {
            ++outcome.successes;
            outcome.serialId = e.SerialId();
            // Copies the bytes out so that they can be compared after the callback has returned.
            outcome.bytes.assign(e.GetWebResponseBytes().begin(), e.GetWebResponseBytes().end());
            outcome.tag = e.UserData();
        };
        info.onFailure = [&outcome](const fw::WebRequestFailureEventArgs& e) {
            ++outcome.failures;
            outcome.serialId = e.SerialId();
            outcome.message = e.ErrorMessage();
            outcome.tag = e.UserData();
        };
        return web.AddWebRequest(std::move(info));
    }

    fwtest::LoopbackServer m_Server;
    fw::HttpClient m_Client;
};

TEST_F(WebRequestTest, GetDeliversOneSuccessWithBytesAndTagNeverInsideTheCall) {
    // Declared ahead of the component that receives its address, and so destroyed after it.
    fw::EventComponent events;
    fw::WebRequestComponent web(m_Client, &events);
    struct Listener {
        int successes = 0;
        int serialId = 0;
        void On(fw::EventSender, const fw::WebRequestSuccessEventArgs& e) {
            ++successes;
            serialId = e.SerialId();
        }
    } listener;
    events.Subscribe(fw::WebRequestSuccessEventArgs::EventId(), &listener, &Listener::On);

    Outcome outcome;
    fw::WebRequestInfo info;
    info.uri = m_Server.Url("/hello");
    info.userData = std::string("tag-1");
    const int first = Issue(web, std::move(info), outcome);
    // Has no callbacks at all, so its success can be seen only through the event listener.
    const int second = web.AddWebRequest(m_Server.Url("/hello"));
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(outcome.Total(), 0);  // not from inside AddWebRequest
    // The client has not been polled yet, so there is nothing for the event component to deliver.
    events.Update();
    EXPECT_EQ(listener.successes, 0);

    ASSERT_TRUE(fwtest::PumpUntil(m_Client, [&] { return web.WaitingCount() == 0; }));
    // A few more polls must not repeat anything.
    for (int i = 0; i < 5; ++i) {
        m_Client.Poll();
    }
    // Delivers the queued events; before this call the listener's count would still be 0.
    events.Update();
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(outcome.serialId, first);
    EXPECT_EQ(outcome.bytes, "hello");
    // The pointer form gives null when the tag holds another type, which ends the test cleanly
    // before the value form below could throw.
    ASSERT_NE(std::any_cast<std::string>(&outcome.tag), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(outcome.tag), "tag-1");
    EXPECT_EQ(listener.successes, 2);  // both requests, as queued events
}

TEST_F(WebRequestTest, PostSendsTheFormBodyAndTheRequestsHeaders) {
    fw::WebRequestComponent web(m_Client);
    Outcome outcome;
    fw::WebRequestInfo info;
    info.uri = m_Server.Url("/echo");
    // Already percent-encoded. The echo must match it exactly, which shows that the client neither
    // decodes nor encodes the body again.
    const std::string body = "requestMsg=a%2Bb%3D";
    // Setting postData is what makes this a POST: /echo is registered for that method only, and no
    // other field selects it.
    info.postData = std::vector<std::uint8_t>(body.begin(), body.end());
    info.headers = {{"lib-encoding", "libTavrikZip"}};
    Issue(web, std::move(info), outcome);
    ASSERT_TRUE(fwtest::PumpUntil(m_Client, [&] { return outcome.Total() > 0; }));
    EXPECT_EQ(outcome.successes, 1) << outcome.message;
    // The test sets no Content-Type, so the form type in the reply is the component's own default
    // for a body.
    EXPECT_EQ(outcome.bytes, "application/x-www-form-urlencoded|libTavrikZip|" + body);
}

TEST_F(WebRequestTest, AnEmptyReplyIsASuccessWithNoBytes) {
    fw::WebRequestComponent web(m_Client);
    Outcome outcome;
    fw::WebRequestInfo info;
    info.uri = m_Server.Url("/empty");
    Issue(web, std::move(info), outcome);
    ASSERT_TRUE(fwtest::PumpUntil(m_Client, [&] { return outcome.Total() > 0; }));
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_TRUE(outcome.bytes.empty());
}

TEST_F(WebRequestTest, EveryKindOfFailureEndsInExactlyOneFailureNotice) {
    fw::WebRequestComponentDef def;
    // In seconds, and well below the 10 that PumpUntil allows, so the stalled request ends by
    // itself before the pump gives up.
    def.timeout = 0.3f;  // the stalled case
    def.maxReplyBytes = 2048;
    fw::EventComponent events;
    fw::WebRequestComponent web(m_Client, &events, def);
    struct Listener {
        // Counted by serial id, so a repeated event or one sent under another request's id can be
        // noticed.
        std::map<int, int> failures;
        void On(fw::EventSender, const fw::WebRequestFailureEventArgs& e) {
            ++failures[e.SerialId()];
        }
    } listener;
    events.Subscribe(fw::WebRequestFailureEventArgs::EventId(), &listener, &Listener::On);

    // A port nobody listens on: bind one and close it again.
    int closedPort = 0;
    {
        httplib::Server probe;
        closedPort = probe.bind_to_any_port("127.0.0.1");
    }
    // The cases cover a bad status, a reply that is too large with and without a declared length,
    // a stall, schemes other than HTTP, a refused connection and a malformed address.
    const struct {
        std::string uri;
        std::string expected;  // part of the message
    } cases[] = {
        {m_Server.Url("/status500"), "HTTP 500"},
        {m_Server.Url("/redirect"), "HTTP 302"},  // not followed
        {m_Server.Url("/big"), "larger than 2048 bytes"},
        {m_Server.Url("/bigchunked"), "larger than 2048 bytes"},
        {m_Server.Url("/stall"), "timed out"},
        {"ftp://127.0.0.1:" + std::to_string(m_Server.Port()) + "/x", ""},
        {"file:///etc/passwd", ""},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", ""},
        {"not a url", ""},
    };
    // Sized before any request is issued: the callbacks hold references to the elements, and a
    // vector that grew in the loop would move them and leave those references dangling.
    std::vector<Outcome> outcomes(std::size(cases));
    std::vector<int> ids;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        fw::WebRequestInfo info;
        info.uri = cases[i].uri;
        ids.push_back(Issue(web, std::move(info), outcomes[i]));
    }
    // All requests are under way together, so this waits for the slowest of them, normally the
    // stalled one.
    ASSERT_TRUE(fwtest::PumpUntil(m_Client, [&] { return web.WaitingCount() == 0; }));
    // Polls on after the end so that a second notice for a finished request would be counted.
    for (int i = 0; i < 5; ++i) {
        m_Client.Poll();
    }
    events.Update();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].uri);
        EXPECT_EQ(outcomes[i].successes, 0);
        EXPECT_EQ(outcomes[i].failures, 1);
        EXPECT_EQ(outcomes[i].serialId, ids[i]);
        EXPECT_FALSE(outcomes[i].message.empty());
        EXPECT_NE(outcomes[i].message.find(cases[i].expected), std::string::npos)
            << outcomes[i].message;
        // A missing id reads as 0 here, because operator[] creates the entry, so a lost event
        // fails the check just as a doubled one does.
        EXPECT_EQ(listener.failures[ids[i]], 1);
    }
}

TEST_F(WebRequestTest, ARemovedRequestSendsNoNotice) {
    fw::WebRequestComponentDef def;
    // Both requests below stall and share this timeout, so the failure of the kept one shows that
    // the removed one has had time to report as well.
    def.timeout = 0.2f;
    fw::WebRequestComponent web(m_Client, nullptr, def);
    Outcome removed;
    Outcome kept;
    fw::WebRequestInfo a;
    a.uri = m_Server.Url("/stall");
    const int id = Issue(web, std::move(a), removed);
    fw::WebRequestInfo b;
    b.uri = m_Server.Url("/stall");
    Issue(web, std::move(b), kept);
    // Gives the client a turn with both requests first, so the removal does not come straight
    // after the call that added it.
    m_Client.Poll();
    EXPECT_TRUE(web.RemoveWebRequest(id));
    EXPECT_FALSE(web.RemoveWebRequest(id));
    // Waits on the kept request, since the removed one will never give a sign to wait for.
    ASSERT_TRUE(fwtest::PumpUntil(m_Client, [&] { return kept.Total() > 0; }));
    EXPECT_EQ(removed.Total(), 0);
    EXPECT_EQ(kept.failures, 1);
}

TEST_F(WebRequestTest, AttachedClientPollsOnTheWebStageAndEventsArriveTheSameFrame) {
    fwtest::TempDir dir;
    fw::AppOptions options;
    options.headless = true;
    // Data and assets both point into the temporary directory, which is declared before the app
    // and so outlives it.
    options.dataDir = dir.Path().string();
    options.assetDir = dir.Path().string();
    fw::App app(options);
    app.Init();
    fw::HttpClient client;
    // From here on nothing polls the client by hand; it advances only as the app runs its frames.
    client.Attach(app);
    fw::WebRequestComponent web(client, &app.Event());
    struct Listener {
        int successes = 0;
        void On(fw::EventSender, const fw::WebRequestSuccessEventArgs&) { ++successes; }
    } listener;
    app.Event().Subscribe(fw::WebRequestSuccessEventArgs::EventId(), &listener, &Listener::On);
    web.AddWebRequest(m_Server.Url("/hello"));
    // PumpUntil would poll the client itself and bypass the frame loop under test, so this loop
    // keeps its own deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Stops right after the frame that empties the waiting list. No further frame runs, so an
    // event delivered one frame late would leave the listener at 0.
    while (web.WaitingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        app.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The frame that finished the request also delivered its event.
    EXPECT_EQ(web.WaitingCount(), 0u);
    EXPECT_EQ(listener.successes, 1);
}

// A certificate for 127.0.0.1 signed by itself, which no trust store holds.
void WriteSelfSignedCertificate(const std::string& certFile, const std::string& keyFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    // An ASSERT leaves only this helper, not the test that called it; the is_valid() check there
    // stops the test if no usable files were written.
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from now for 3600 seconds, so the dates give the client no reason to refuse it.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Using the subject as the issuer makes the certificate its own signer. The name is copied, so
    // the CN has to be added before this call.
    X509_set_issuer_name(cert, name);
    // Signing comes last because the signature covers the fields set above; changing one
    // afterwards would make it invalid.
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    FILE* c = std::fopen(certFile.c_str(), "wb");
    PEM_write_X509(c, cert);
    std::fclose(c);
    FILE* k = std::fopen(keyFile.c_str(), "wb");
    // Written without a cipher or password, so the server can load the key without asking for one.
    PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(k);
    // The certificate holds its own reference to the key, so both have to be freed.
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST(WebRequestTls, AServerWhoseCertificateCannotBeVerifiedIsRefused) {
    fwtest::TempDir dir;
    const std::string certFile = (dir.Path() / "cert.pem").string();
    const std::string keyFile = (dir.Path() / "key.pem").string();
    WriteSelfSignedCertificate(certFile, keyFile);
    auto ssl = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    ASSERT_TRUE(ssl->is_valid());
    int served = 0;
    // The route goes in before the server is moved away below, after which ssl is null.
    ssl->Get("/hello", [&served](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content("secret", "text/plain");
    });
    fwtest::LoopbackServer server(std::move(ssl));
    server.Start();

    // No verification option is set anywhere in this test, so it checks what the client does by
    // default.
    fw::HttpClient client;
    fw::WebRequestComponent web(client);
    int successes = 0;
    std::string message;
    fw::WebRequestInfo info;
    info.uri = "https://127.0.0.1:" + std::to_string(server.Port()) + "/hello";
    info.onSuccess = [&](const fw::WebRequestSuccessEventArgs&) { ++successes; };
    info.onFailure = [&](const fw::WebRequestFailureEventArgs& e) { message = e.ErrorMessage(); };
    web.AddWebRequest(std::move(info));
    ASSERT_TRUE(fwtest::PumpUntil(client, [&] { return web.WaitingCount() == 0; }));
    EXPECT_EQ(successes, 0);
    // Ties the failure to the certificate; a connection that was merely refused would also end
    // without a success.
    EXPECT_NE(message.find("certificate"), std::string::npos) << message;
    // The handler never ran, so the client gave up before its request was served, and did not just
    // discard the reply.
    EXPECT_EQ(served, 0);
}

}  // namespace
