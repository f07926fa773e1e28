#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "compilation.h"
#include "loopback_pair.h"
#include "sock.h"

namespace {

// A loopback server of the test that misbehaves on the first request (behave gets the
// server handle) and answers "ok<n>" to the n-th later one; the simulator's side calls
// Socket_call with a short reply time-out.
class MisbehavingServer : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_timeout = Compilation::SocketReplyTimeout;
    saved_quiet = Compilation::SocketQuietTime;
    Compilation::SocketReplyTimeout = 300;
    ASSERT_TRUE(link.ok());
  }
  void TearDown() override {
    SOCK_shutdown(link.client, 1);
    link.client = nullptr;
    if (server.joinable()) server.join();
    Compilation::SocketReplyTimeout = saved_timeout;
    Compilation::SocketQuietTime = saved_quiet;
  }
  void serve(std::function<void(socket_type*)> behave, int later) {
    server = std::thread([this, behave, later] {
      char buf[1024];
      if (SOCK_read(link.server, buf, 1023) <= 0) return;
      behave(link.server);
      for (int n = 1; n <= later; ++n) {
        if (SOCK_read(link.server, buf, 1023) <= 0) return;
        std::string reply = "ok" + std::to_string(n);
        SOCK_write(link.server, reply.data(), static_cast<int>(reply.size()));
      }
    });
  }
  // The reply and what Socket_call wrote on stderr besides the request's echo.
  std::pair<std::string, std::string> call(const std::string& request) {
    testing::internal::CaptureStderr();
    std::string reply = Compilation::Socket_call(request, link.client);
    std::string err = testing::internal::GetCapturedStderr();
    std::string echo = "Socket_call buffer: " + request + "\n";
    size_t p = err.find(echo);
    if (p != std::string::npos) err.erase(p, echo.size());
    return {reply, err};
  }
  // Requests "MC,n,<n>" for n from 1 to count, each retried at once after a time-out (as the
  // next reaction does): the replies and the messages.
  void call_in_turn(int count, std::vector<std::string>& replies, std::string& messages) {
    for (int n = 1; n <= count; ++n) {
      auto r = call("MC,n," + std::to_string(n));
      replies.push_back(r.first);
      messages += r.second;
      Compilation::Socket_retry(link.client);
    }
  }
  static void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  static void send_text(socket_type* s, const std::string& text) {
    SOCK_write(s, text.data(), static_cast<int>(text.size()));
  }

  LoopbackPair link;
  std::thread server;
  int saved_timeout = 0, saved_quiet = 0;
};

// Nothing is sent after the time-out until Socket_retry, nor behind the missing reply.
TEST_F(MisbehavingServer, NeverRepliesGivesNoValueAndNothingMoreIsSent) {
  serve([](socket_type*) {}, 0);
  auto first = call("MC,now,");
  EXPECT_EQ(first.first, "--");
  EXPECT_EQ(first.second, "Socket_call: no reply within 300 ms to: MC,now,\n");
  EXPECT_TRUE(Compilation::Socket_gave_up(link.client));
  auto unsent = call("MC,twice,2");
  EXPECT_EQ(unsent.first, "--");
  EXPECT_EQ(unsent.second, "Socket_call: not sent after a time-out: MC,twice,2\n");
  Compilation::Socket_retry(link.client);
  auto next = call("MC,now,");
  EXPECT_EQ(next.first, "--");
  EXPECT_EQ(next.second, "Socket_call: no reply within 300 ms to an earlier request; not sent: MC,now,\n");
  pollfd p{link.server->fd, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0) << "a request reached the server";
}

TEST_F(MisbehavingServer, LateReplyIsDroppedBeforeTheNextRequest) {
  serve([](socket_type* s) {
    pause_ms(500);
    send_text(s, "late");
  }, 1);
  EXPECT_EQ(call("CONST,K").first, "--");
  pause_ms(400);
  Compilation::Socket_retry(link.client);
  auto next = call("CONST,K");
  EXPECT_EQ(next.first, "ok1");
  EXPECT_EQ(next.second, "Socket_call: 4 bytes of an earlier reply dropped\n");
}

TEST_F(MisbehavingServer, TenKilobyteReplyIsTooLongAndLeavesNoStaleFragment) {
  serve([](socket_type* s) { send_text(s, std::string(10240, 'x')); }, 2);
  auto first = call("MC,big,");
  EXPECT_EQ(first.first, "--");
  EXPECT_EQ(first.second, "Socket_call: reply too long (10240 bytes) to: MC,big,\n");
  EXPECT_EQ(call("MC,now,").first, "ok1");
  EXPECT_EQ(call("MC,now,").first, "ok2");
}

// A server that sends no NUL: a reply ends when nothing more comes for the quiet time, here
// far above the pause between its pieces.
TEST_F(MisbehavingServer, UnframedSplitReplyIsReadWhole) {
  Compilation::SocketQuietTime = 500;
  serve([](socket_type* s) {
    send_text(s, "12");
    pause_ms(10);
    send_text(s, "34");
  }, 2);
  EXPECT_EQ(call("MC,now,").first, "1234");
  auto second = call("MC,now,");
  EXPECT_EQ(second.first, "ok1");
  EXPECT_EQ(second.second, "");
  EXPECT_EQ(call("MC,now,").first, "ok2");
}

// A server that ends each reply with a NUL byte answers "r<n>" to the n-th request in two
// pieces, 100 ms apart from the second reply on (more than the quiet time, a tenth of the
// time-out); the third reply comes after the time-out, the fifth is 1500 bytes long. The client
// asks without pausing: every later value pairs with its own request.
TEST_F(MisbehavingServer, FramedRepliesSplitLateOrTooLongKeepThePairing) {
  Compilation::SocketReplyTimeout = 1000;
  server = std::thread([this] {
    char buf[1024];
    for (int n = 1; n <= 7; ++n) {
      if (SOCK_read(link.server, buf, 1023) <= 0) return;
      std::string reply = n == 5 ? std::string(1500, 'x') : "r" + std::to_string(n);
      reply += '\0';
      if (n == 3) pause_ms(1300);
      send_text(link.server, reply.substr(0, reply.size() / 2));
      if (n > 1 && n != 3) pause_ms(100);
      send_text(link.server, reply.substr(reply.size() / 2));
    }
  });
  std::vector<std::string> replies;
  std::string messages;
  call_in_turn(7, replies, messages);
  EXPECT_EQ(replies, (std::vector<std::string>{"r1", "r2", "--", "r4", "--", "r6", "r7"}));
  EXPECT_EQ(messages,
            "Socket_call: no reply within 1000 ms to: MC,n,3\n"
            "Socket_call: 3 bytes of an earlier reply dropped\n"
            "Socket_call: reply too long (1500 bytes) to: MC,n,5\n");
}

// A server that announces NUL-ended replies (a NUL byte first, as the generated server does
// when it accepts) sends each reply "reply<n>" in two pieces, 100 ms apart (more than the
// quiet time, a tenth of the time-out), the second one's rest after the time-out: no reply is
// ended by a pause, the one cut by the time-out gives "--" and its rest is dropped, and the
// pairing holds.
TEST_F(MisbehavingServer, AnnouncedRepliesEndOnlyAtTheirNul) {
  Compilation::SocketReplyTimeout = 1000;
  server = std::thread([this] {
    char buf[1024];
    send_text(link.server, std::string(1, '\0'));
    for (int n = 1; n <= 3; ++n) {
      if (SOCK_read(link.server, buf, 1023) <= 0) return;
      std::string reply = "reply" + std::to_string(n) + '\0';
      send_text(link.server, reply.substr(0, 3));
      pause_ms(n == 2 ? 1300 : 100);
      send_text(link.server, reply.substr(3));
    }
  });
  std::vector<std::string> replies;
  std::string messages;
  call_in_turn(3, replies, messages);
  EXPECT_EQ(replies, (std::vector<std::string>{"reply1", "--", "reply3"}));
  EXPECT_EQ(messages,
            "Socket_call: no reply within 1000 ms to: MC,n,2\n"
            "Socket_call: 4 bytes of an earlier reply dropped\n");
  EXPECT_NE(link.client->framed, 0);
}

// A server that announced NUL-ended replies and closes in the middle of one: the reply is not
// whole, no value.
TEST_F(MisbehavingServer, CloseMidAnnouncedReplyGivesNoValue) {
  serve([](socket_type* s) {
    send_text(s, std::string(1, '\0') + "par");
    ::shutdown(s->fd, SHUT_RDWR);
  }, 0);
  testing::internal::CaptureStdout();
  auto cut = call("MC,now,");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "connexion stopped by client \n");
  EXPECT_EQ(cut.first, "--");
  EXPECT_EQ(cut.second, "Socket_call: connexion closed in the middle of the reply to: MC,now,\n");
}

TEST_F(MisbehavingServer, CloseMidReplyEndsWithConnexionStopped) {
  serve([](socket_type* s) {
    send_text(s, "par");
    ::shutdown(s->fd, SHUT_RDWR);
  }, 0);
  EXPECT_EQ(call("MC,now,").first, "par");
  server.join();
  testing::internal::CaptureStdout();
  auto next = call("MC,now,");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(next.first.empty());
  // The send may fail at once or the read see the close: never a hang, never a value.
  EXPECT_TRUE(out == "connexion stopped by client \n" || out.empty()) << out;
}

}  // namespace
