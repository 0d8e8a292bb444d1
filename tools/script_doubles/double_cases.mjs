// Prints random doubles with the texts the script language gives them, taken from Node, which follows
// the same number-to-text rules: one line per double,
//   <IEEE bits as 16 hex digits> <toString> <d> <toStringAsFixed(d)> <p> <toStringAsPrecision(p)>
// toString is Node's String(x) plus ".0" for integral values below 1e21; "-" marks a case where the
// fixed or precision text is not compared (a value of 1e21 or more, or a non-finite one).
// Usage: node double_cases.mjs [count] [seed]
const count = Number(process.argv[2] ?? 10000);
let state = BigInt(process.argv[3] ?? Date.now()) | 1n;
const mask = (1n << 64n) - 1n;
function nextBits() {  // xorshift64*
  state ^= state >> 12n;
  state ^= (state << 25n) & mask;
  state ^= state >> 27n;
  return (state * 2685821657736338717n) & mask;
}
const nextInt = (n) => Number(nextBits() % BigInt(n));
const nextUnit = () => Number(nextBits() >> 11n) / 2 ** 53;

const buffer = new DataView(new ArrayBuffer(8));
function fromBits(bits) {
  buffer.setBigUint64(0, bits);
  return buffer.getFloat64(0);
}
function bitsOf(x) {
  buffer.setFloat64(0, x);
  return buffer.getBigUint64(0).toString(16).padStart(16, '0');
}

function randomDouble() {
  switch (nextInt(5)) {
    case 0: {  // any bit pattern but NaN
      let x;
      do x = fromBits(nextBits()); while (Number.isNaN(x));
      return x;
    }
    case 1:  // decimal-looking values across magnitudes
      return Number((nextUnit() * 10 ** (nextInt(36) - 10)).toPrecision(1 + nextInt(17)));
    case 2:  // sums that don't round-trip as written, like 0.1 + 0.2
      return (nextInt(1000) / 10) + (nextInt(1000) / 100);
    case 3: {  // integral values around the 1e21 boundary and large powers of ten
      const x = Math.round(nextUnit() * 10 ** (15 + nextInt(8)));
      return nextInt(2) ? x : -x;
    }
    default:  // around the 1e-7 boundary of the exponent form
      return (nextUnit() + 0.5) * 10 ** -(5 + nextInt(4)) * (nextInt(2) ? 1 : -1);
  }
}

function dartText(x) {
  if (Object.is(x, -0)) return '-0.0';
  const text = String(x);
  return Number.isInteger(x) && Math.abs(x) < 1e21 ? text + '.0' : text;
}

const lines = [];
for (let i = 0; i < count; i++) {
  const x = randomDouble();
  const digits = nextInt(21);
  const precision = 1 + nextInt(21);
  const comparable = Number.isFinite(x) && Math.abs(x) < 1e21 && !Object.is(x, -0);
  const fixed = comparable ? x.toFixed(digits) : '-';
  const precise = Number.isFinite(x) && !Object.is(x, -0) ? x.toPrecision(precision) : '-';
  lines.push(`${bitsOf(x)} ${dartText(x)} ${digits} ${fixed} ${precision} ${precise}`);
}
process.stdout.write(lines.join('\n') + '\n');
