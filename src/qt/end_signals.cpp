#include "qt/end_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe between the handler and the event loop. Both ends are
// non-blocking: a full pipe already holds a wake-up, so a write that would
// block is dropped.
int pipeEnds[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGHUP};
struct sigaction previous[2];

void OnEndSignal(int signalNumber) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
  errno = savedErrno;
}

void SetHandler() {
  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &action, &previous[i]);
}

void RestoreHandlers() {
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
}

void IgnoreSignals() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kSignals) ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
  if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::Drain);
  SetHandler();
}

EndSignals::~EndSignals() {
  if (!notifier_) return;
  // What the signals did before, from here on: the handler's pipe is about
  // to close. (The program's shutdown has run by the time this object goes.)
  if (!ignoring_) RestoreHandlers();
  delete notifier_;
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

void EndSignals::IgnoreFromNowOn() {
  if (!notifier_) return;
  IgnoreSignals();
  ignoring_ = true;
}

void EndSignals::Drain() {
  unsigned char byte = 0;
  int last = 0;
  while (::read(pipeEnds[0], &byte, 1) == 1) last = byte;
  if (last != 0) emit received(last);
}
