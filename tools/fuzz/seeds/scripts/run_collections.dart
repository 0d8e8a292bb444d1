main() {
  final l = [3, 1, 2]..sort();
  final s = {1, 2, 3};
  final m = <String, dynamic>{'x': 1.5, 'y': null};
  m.putIfAbsent('z', () => [1, 2]);
  m.forEach((k, v) => l.add(k.length));
  final words = 'a,b,,c'.split(',').where((w) => w.isNotEmpty).toList();
  final buffer = StringBuffer()..write('a')..writeln(1);
  final d = DateTime.utc(2024, 3, 1).add(Duration(days: 1, hours: 2));
  return [l, s.contains(2), m, words, buffer.toString(), d, d.difference(DateTime.utc(2024)).inHours, l.fold(0, (a, b) => a + b)];
}
