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

function parseReply(reply: unknown): ReplyEnvelope {
  const text = typeof reply === 'string' ? reply : JSON.stringify(reply);
  const parsed: unknown = JSON.parse(text);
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
