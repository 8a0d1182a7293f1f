// Validates CycloneDX 1.6 JSON SBOMs against the official schema, with the
// CycloneDX project's own library and its strict validator, and against
// what every SBOM of a zorwol release holds: a version, a licence and a purl
// that parses for each component, and a SHA-256 and a SHA-512 for zorwol
// and its program.
// Usage: NODE_PATH=FOLDER node validate.js SBOM...
// FOLDER is the node_modules that npm installed the libraries into.
'use strict';
const fs = require('fs');
const CDX = require('@cyclonedx/cyclonedx-library');
const { PackageURL } = require('packageurl-js');

async function problemsOf(text) {
  const problems = [];
  // The library names each schema version by its number.
  const errors = await new CDX.Validation.JsonStrictValidator('1.6').validate(text);
  if (errors !== null) problems.push(`not CycloneDX 1.6: ${JSON.stringify(errors)}`);
  const bom = JSON.parse(text);
  const components = [bom.metadata && bom.metadata.component, ...(bom.components || [])];
  for (const c of components.filter(Boolean)) {
    const name = c.name || '(no name)';
    if (!c.version) problems.push(`${name}: no version`);
    if (!c.licenses || c.licenses.length === 0) problems.push(`${name}: no licence`);
    try {
      PackageURL.fromString(c.purl);
    } catch (error) {
      problems.push(`${name}: no purl that parses (${c.purl}): ${error.message}`);
    }
  }
  for (const c of components.slice(0, 2).filter(Boolean)) {
    const algorithms = (c.hashes || []).map((hash) => hash.alg);
    for (const wanted of ['SHA-256', 'SHA-512']) {
      if (!algorithms.includes(wanted)) problems.push(`${c.name}: no ${wanted}`);
    }
  }
  return problems;
}

async function main(files) {
  let failed = false;
  for (const file of files) {
    const problems = await problemsOf(fs.readFileSync(file, 'utf8'));
    if (problems.length > 0) {
      failed = true;
      console.log(`${file}: invalid\n  ${problems.join('\n  ')}`);
    } else {
      console.log(`${file}: valid CycloneDX 1.6`);
    }
  }
  return failed ? 1 : 0;
}

main(process.argv.slice(2)).then((status) => { process.exitCode = status; },
  (error) => { console.error(error); process.exitCode = 2; });
