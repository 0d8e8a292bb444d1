// Decodes a FIT file with the published FIT SDK (black box), presentation options off, and prints JSON:
//   node decode.mjs SDK_DIR FILE [presentation]
// "presentation" also expands sub-fields and converts enumeration values to their names.
// {"integrity": bool, "errors": [...], "messages": {"<mesg name>": [{field: value, ...}, ...]}}
import fs from "fs";
import path from "path";
import { pathToFileURL } from "url";

const [sdkDir, file, mode] = process.argv.slice(2);
const presentation = mode === "presentation";
const { Decoder, Stream, Profile } = await import(pathToFileURL(path.join(sdkDir, "src", "index.js")).href);
const decoder = new Decoder(Stream.fromBuffer(fs.readFileSync(file)));
const integrity = decoder.checkIntegrity();
const messages = {};
const { errors } = decoder.read({
  applyScaleAndOffset: true,
  expandSubFields: presentation,
  expandComponents: false,
  convertTypesToStrings: presentation,
  convertDateTimesToDates: false,
  mergeHeartRates: false,
  includeUnknownData: false,
  mesgListener: (mesgNum, mesg) => {
    const name = Profile.types.mesgNum[mesgNum] ?? String(mesgNum);
    (messages[name] ??= []).push(mesg);
  },
});
const replacer = (key, value) => (typeof value === "bigint" ? Number(value) : value);
process.stdout.write(JSON.stringify({ integrity, errors: errors.map(String), messages }, replacer));
