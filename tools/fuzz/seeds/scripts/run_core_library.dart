import 'dart:math';

main() {
  final xs = [3, 1.5, -2, 0.1 + 0.2, 1e21, double.nan];
  final lazy = xs.where((x) => x is num && !x.isNaN).map((x) => x * 2).skip(1).take(3);
  final texts = [for (final x in xs) '${x.toStringAsFixed(2)} ${x.toStringAsPrecision(3)} ${x.round()}'];
  final m = {'a': 1, 'b': 2}..update('a', (v) => v + 1)..putIfAbsent('c', () => 3);
  final d = DateTime.utc(2024, 3, 1).add(Duration(hours: 36)).difference(DateTime.parse('2024-03-01'));
  final s = 'a,b,,c'.split(',').reversed.join('|').padLeft(12, '-').replaceAll('|', '/');
  final sorted = List.generate(40, (i) => (i * 7919) % 41)..sort((a, b) => b.compareTo(a));
  return [lazy, texts, m.keys, m.entries, d, s, sorted.sublist(0, 5), int.tryParse('0x1F'), pow(2, 10), max(1, 2.5),
          {1, 2}.expand((x) => [x, x]), Random(3).nextInt(10), [1, 2].followedBy([3]).elementAt(2)];
}
