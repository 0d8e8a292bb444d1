Future<int> twice(int v) async => v * 2;
main() async {
  final log = <String>[];
  var n = 0;
  outer:
  for (var i = 0; i < 5; i++) {
    for (var j = 0; j < 5; j++) {
      if (j == 2) continue outer;
      if (i == 3) break outer;
      n++;
    }
  }
  try {
    try {
      throw FormatException('x');
    } finally {
      log.add('finally');
    }
  } on FormatException catch (e, st) {
    log.add('${e.message}');
  }
  switch (n) {
    case 6:
      log.add('six');
      break;
    default:
      log.add('other');
  }
  final m = {'a': 1, ...{'b': 2}, if (n > 1) 'c': 3, for (var k in [1, 2]) 'k$k': k};
  final fs = [for (var i = 0; i < 3; i++) () => i];
  return [log, m, fs.map((f) => f()).toList(), await twice(4), m is Map<String, dynamic>];
}
