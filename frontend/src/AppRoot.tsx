// Placeholder root; the real frame replaces it.
export default function AppRoot() {
  return <div />;
}
