// A response's body read chunk by chunk into one array of bytes, so that
// whoever reads it can count it as it comes or stop it at a bound.

// The bytes of `response`'s body; `seen(received)` is told the running
// total after each chunk, and returning false stops the read and gives null.
export async function readBody(response, seen = () => true) {
  const reader = response.body.getReader();
  const chunks = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    received += value.length;
    if (seen(received) === false) {
      reader.cancel();
      return null;
    }
  }
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}
