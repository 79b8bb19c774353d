#pragma once
#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (a logout, a shutdown, a closed terminal) are turned
// into an ordinary event: the signal handler only writes the signal's
// number into a pipe, and the pipe's notifier raises received() from the
// event loop that runs at the time (a nested dialog's included). Nothing
// else happens inside the handler. One object per process; while it lives
// the two signals no longer end the process on their own; when it goes,
// they do again what they did before.
class EndSignals : public QObject {
  Q_OBJECT
 public:
  explicit EndSignals(QObject* parent = nullptr);
  ~EndSignals() override;
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // False when the pipe or the handlers could not be set up; the signals
  // then keep their default effect.
  bool Installed() const { return notifier_ != nullptr; }

  // The run has ended and only the process's exit is left: from now on the
  // two signals are ignored, and stay so when this object goes. A second
  // logout signal that comes after the shutdown then cannot end the
  // process by the signal's default, in the moment between the handlers'
  // restoring and the exit.
  void IgnoreFromNowOn();

 signals:
  void received(int signalNumber);

 private:
  void Drain();

  QSocketNotifier* notifier_ = nullptr;
  bool ignoring_ = false;
};
