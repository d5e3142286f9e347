import { getTransport } from './transport';

interface ReplyEnvelope {
  ok: boolean;
  value?: unknown;
  error?: unknown;
}

function messageOf(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

// The envelope comes as JSON text, or, for an answer that is one text (a document), as the
// object itself so that the text is never parsed again.
function parseReply(reply: unknown): ReplyEnvelope {
  const parsed: unknown = typeof reply === 'string' ? JSON.parse(reply) : reply;
  if (
    parsed === null ||
    typeof parsed !== 'object' ||
    typeof (parsed as ReplyEnvelope).ok !== 'boolean'
  ) {
    throw new Error('Malformed reply from the native side');
  }
  return parsed as ReplyEnvelope;
}

/**
 * Calls a native command or service. Resolves with the answer's value; rejects with the
 * failure message as a plain string (never an Error), as callers compare and log it.
 */
export async function invoke<T = unknown>(
  name: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  let reply: unknown;
  try {
    reply = await getTransport()({ name, args });
  } catch (error) {
    throw messageOf(error);
  }
  let envelope: ReplyEnvelope;
  try {
    envelope = parseReply(reply);
  } catch (error) {
    throw messageOf(error);
  }
  if (!envelope.ok) throw messageOf(envelope.error);
  return (envelope.value ?? null) as T;
}
