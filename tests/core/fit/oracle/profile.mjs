// Prints the published FIT SDK's profile (black box) as JSON: message number -> name and fields.
//   node profile.mjs SDK_DIR
import path from "path";
import { pathToFileURL } from "url";

const [sdkDir] = process.argv.slice(2);
const { Profile } = await import(pathToFileURL(path.join(sdkDir, "src", "index.js")).href);
const out = { sport: Profile.types.sport, messages: {} };
for (const [number, message] of Object.entries(Profile.messages)) {
  const fields = {};
  for (const [fieldNumber, f] of Object.entries(message.fields))
    fields[fieldNumber] = {
      name: f.name, type: f.type, baseType: f.baseType, scale: f.scale, offset: f.offset, units: f.units,
      subFields: f.subFields.map((s) => ({ name: s.name, baseType: s.baseType, scale: s.scale })),
    };
  out.messages[number] = { name: message.messageName ?? message.name, fields };
}
process.stdout.write(JSON.stringify(out));
