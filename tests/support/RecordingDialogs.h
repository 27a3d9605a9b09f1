// TRecordingDialogs: the user, as the tests play it. Answers every confirmation as it was told
// and records every message and question in the order they came.
#pragma once

#include <string>
#include <vector>

#include "platform/Dialogs.h"

class TRecordingDialogs final : public TDialogs {
 public:
  explicit TRecordingDialogs(bool answerYes = true) : FAnswerYes(answerYes) {}

  void ShowMessage(const std::string& text) override { Shown.push_back(text); }
  bool Confirm(const std::string& text) override {
    Shown.push_back(QuestionMark + text);
    return FAnswerYes;
  }

  // The messages alone, without the questions.
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const std::string& line : Shown) {
      if (line.compare(0, QuestionMark.size(), QuestionMark) != 0) messages.push_back(line);
    }
    return messages;
  }

  // What prefixes a question in Shown.
  inline static const std::string QuestionMark = "? ";
  // Every message, and every question after QuestionMark, in order.
  std::vector<std::string> Shown;

 private:
  bool FAnswerYes;
};
