Map<String, dynamic> myDateScript(Map<String, dynamic> dateData) {
  final sleepScore = dateData['sleep.sleep_score'];
  if (sleepScore is num && sleepScore < 70) {
    return {"custom.my_estimate": "Good Sleep"};
  }
  return {"custom.my_estimate": "Bad Sleep"};
}
