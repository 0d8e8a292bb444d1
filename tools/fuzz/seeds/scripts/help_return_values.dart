/// Returns the input map with one field added.
Map<String, dynamic> withPace(Map<String, dynamic> session) {
  final result = Map<String, dynamic>.from(session);
  final distance = session['training.distance'] as num? ?? 0;
  final duration = session['training.duration'] as num? ?? 0;
  result['custom.pace'] = distance > 0 ? duration / (distance / 1000.0) : null;
  return result;
}
