Map<String, dynamic>? mySessionScript(Map<String, dynamic> session, Map<String, dynamic> variables) {
  final distance = session['polar.training.distance'];
  if (distance is num) {
    return {"custom.my_custom_distance": distance * 1.1};
  }
  return null;
}
